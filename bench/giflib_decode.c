/* giflib_decode REPEAT FILE...: the first image of each picture decoded
 * REPEAT times through giflib's public interface (records up to the first
 * image descriptor, then every line into one buffer); prints, per file,
 * "<median microseconds> <pixels> <file>", or "- 0 <file>" when giflib
 * refuses it. Built by bench/gif_speed.py against Debian's libgif-dev. */
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static int compare(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

/* 0 when the first image decoded. */
static int decode_once(const char* path, long* pixels) {
    int error = 0, result = 1;
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (!gif) return 1;
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) break;
            int width = gif->Image.Width, height = gif->Image.Height;
            GifPixelType* line = malloc(width > 0 ? width : 1);
            result = 0;
            for (int y = 0; y < height && result == 0; ++y)
                if (DGifGetLine(gif, line, width) != GIF_OK) result = 1;
            free(line);
            *pixels = (long)width * height;
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* block;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
            while (block && DGifGetExtensionNext(gif, &block) == GIF_OK) {
            }
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: giflib_decode REPEAT FILE...\n");
        return 2;
    }
    int repeat = atoi(argv[1]);
    double* times = malloc(sizeof(double) * repeat);
    for (int i = 2; i < argc; ++i) {
        long pixels = 0;
        int failed = 0;
        for (int run = 0; run < repeat && !failed; ++run) {
            double start = now_us();
            failed = decode_once(argv[i], &pixels);
            times[run] = now_us() - start;
        }
        if (failed) {
            printf("- 0 %s\n", argv[i]);
            continue;
        }
        qsort(times, repeat, sizeof(double), compare);
        printf("%.1f %ld %s\n", times[repeat / 2], pixels, argv[i]);
    }
    free(times);
    return 0;
}
