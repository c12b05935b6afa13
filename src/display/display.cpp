#include "display/display.h"

const uint16_t CELL_PALETTE[16] = {0, 1, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 63};

void enter_graphics(FrameKit& kit) {
    kit_set_display(kit, DISPLAY_GRAPHICS);
    KitRecord record;
    kit_get_record(kit, &record);
    kit_set_record(kit, &record);
    kit_set_palette(kit, 0, 15, CELL_PALETTE);
}

void leave_graphics(FrameKit& kit) {
    kit_set_display(kit, DISPLAY_TEXT);
    kit_finish(kit);
}
