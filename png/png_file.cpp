#include "png/png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The temporary name: a hidden name beside the target, made unique by
// mkstemp.
std::string temporary_template(const char* name) {
    const std::string target = name;
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + base + ".XXXXXX";
}

// mkstemp makes the file readable by its owner only; a PNG gets the
// permissions that any new file of the user's gets.
void give_usual_permissions(int fd) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

}  // namespace

PngFileStatus save_png(const char* name, const Picture& picture) {
    std::string temporary = temporary_template(name);
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return PNG_FILE_CANNOT_CREATE;
    give_usual_permissions(fd);
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = error;
        return PNG_FILE_CANNOT_CREATE;
    }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    bool written =
        png_image_write_to_stdio(&image, stream, 0, picture.rgb.data(),
                                 static_cast<png_int_32>(picture.width * 3), nullptr) != 0;
    int error = errno;
    png_image_free(&image);
    // Buffered bytes that do not fit on the disk show up here at the latest.
    if (std::fflush(stream) != 0 || fsync(fileno(stream)) != 0) {
        if (written) error = errno;
        written = false;
    }
    if (std::fclose(stream) != 0 && written) {
        error = errno;
        written = false;
    }
    if (written && std::rename(temporary.c_str(), name) != 0) {
        error = errno;
        written = false;
    }
    if (!written) {
        unlink(temporary.c_str());
        errno = error;
        return PNG_FILE_WRITE_FAILED;
    }
    return PNG_FILE_OK;
}
