/* A preprocessing library for the loader's tests: it exports a few of the
 * functions but not "prepro_redefine_malloc", so the loader must hand it no
 * memory hook at all (not even to the setters it does export). */
#include <stddef.h>

#define EXPORT __attribute__((visibility("default")))

static int setter_calls = 0;
static int handle_value = 0;

EXPORT void prepro_redefine_realloc(void* hook) { (void)hook; ++setter_calls; }
EXPORT void prepro_redefine_free(void* hook) { (void)hook; ++setter_calls; }

EXPORT void* bi_setup(void* read_row) { (void)read_row; return &handle_value; }
EXPORT int bi_upset(void* handle) { return handle == &handle_value ? 0 : -1; }

/* Not a preprocessing function: how often a setter above was called. */
EXPORT int nohooks_setter_calls(void) { return setter_calls; }
