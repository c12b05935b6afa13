/*
 * Turns a ray and a field into a clamped colour. trace_ray does everything for one ray; for many
 * rays, trace_field prepares the objects once and trace_field_ray or trace_field_unit_ray then
 * reuses the result. Both join the field, a scratch and an optional stop into the context that the
 * shading code takes.
 */
#include "trace/trace.h"

#include "trace/geometry.h"
#include "trace/shading.h"

namespace {

// Cuts the top only: 417 becomes 255, while -151 stays -151.
int16_t clamp_channel(int16_t c) { return c > CHANNEL_MAX ? CHANNEL_MAX : c; }

}  // namespace

Rgb trace_ray(Vector origin, Vector direction, const FieldObject* slots, int16_t object_count,
              double path_limit) {
    // Everything belongs to this call alone, so traces of different pixels
    // may run at the same time.
    const TraceField field = trace_field(slots, object_count, path_limit);
    TraceScratch scratch = trace_scratch();
    return trace_field_ray(field, scratch, origin, direction);
}

TraceField trace_field(const FieldObject* slots, int16_t object_count, double path_limit,
                       TracePath path) {
    return {slots, object_count, path_limit, prepare_field(slots, object_count, path)};
}

namespace {

// The context points into field and scratch, so both must outlive the shading call. Without
// kernels the prepared pointer is null.
TraceContext field_context(const TraceField& field, TraceScratch& scratch, TraceStop* stop) {
    return {field.slots,      field.object_count,
            field.path_limit, field.prepared.kernels != nullptr ? &field.prepared : nullptr,
            &scratch,         stop};
}

}  // namespace

Rgb trace_field_ray(const TraceField& field, TraceScratch& scratch, Vector origin, Vector direction,
                    TraceStop* stop) {
    Rgb c = shade_ray(field_context(field, scratch, stop), origin, direction, 0.0);
    return {clamp_channel(c.red), clamp_channel(c.green), clamp_channel(c.blue)};
}

Rgb trace_field_unit_ray(const TraceField& field, TraceScratch& scratch, Vector origin, Vector unit,
                         TraceStop* stop) {
    Rgb c = shade_unit_chain(field_context(field, scratch, stop), origin, unit, 0.0, CHAIN_LAYOUT);
    return {clamp_channel(c.red), clamp_channel(c.green), clamp_channel(c.blue)};
}
