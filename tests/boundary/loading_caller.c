/* A C program that loads the library at run time, finds functions by their plain names, and unloads it again. */
#include <quillmark/quillmark.h>
#include <string.h>

#include "check.h"

#ifdef _WIN32
#include <windows.h>
static void* load(void) { return LoadLibraryA("quillmark.dll"); }
static void unload(void* library) { FreeLibrary(library); }
static QM_function find(void* library, const char* name) { return (QM_function)GetProcAddress(library, name); }
#else
#include <dlfcn.h>
static void* load(void) { return dlopen("./libquillmark.so", RTLD_NOW); }
static void unload(void* library) { dlclose(library); }
static QM_function find(void* library, const char* name) {
    void* address = dlsym(library, name);
    QM_function function;
    memcpy(&function, &address, sizeof function);
    return function;
}
#endif

typedef int32_t(QM_CALL* create_function)(int32_t, int32_t, int32_t, const QM_DIB_header*, HQUIL*);
typedef int32_t(QM_CALL* get_function)(int32_t, void*);
typedef int32_t(QM_CALL* set_function)(int32_t, intptr_t);

int main(void) {
    int round;
    for (round = 0; round < 2; ++round) {
        HQUIL image = NULL;
        int32_t quality = 0;
        void* library = load();
        CHECK(library);
        CHECK(find(library, "QM_error_check") &&
              find(library, "QM_error_check") == find(library, "QPb_VF_error_check"));

        /* Each load starts from the defaults, and unloading frees the image that is left behind. */
        CHECK(((get_function)find(library, "QM_image_control_get"))(QM_CONTROL_JPEG_QUALITY, &quality) == 0 &&
              quality == 75);
        CHECK(((set_function)find(library, "QM_image_control_set"))(QM_CONTROL_JPEG_QUALITY, 10) == 0);
        CHECK(((create_function)find(library, "QM_image_create_DIB"))(300, 200, 8, NULL, &image) == 0 && image);
        unload(library);
    }
    return EXIT_SUCCESS;
}
