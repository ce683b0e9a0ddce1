/* A host program in plain C: the life cycle and error reporting of the C
 * interface as an application sees them, through libasian_ocr.so. */
#include <stdio.h>
#include <string.h>

#include "asian_ocr.h"

static int failures = 0;
static int passes = 0;

#define CHECK(cond)                                                   \
  do {                                                                \
    if (cond) {                                                       \
      ++passes;                                                       \
    } else {                                                          \
      ++failures;                                                     \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
    }                                                                 \
  } while (0)

static int hook_calls = 0;
static void* counting_malloc(size_t size, asian_default_malloc_fn next) {
  ++hook_calls;
  return next(size);
}

int main(void) {
  asian_redefine_malloc(counting_malloc);

  /* A result handle is the library's allocation: the hook sees it. */
  ResultHandle* result = asian_create_ocr_result();
  CHECK(result != NULL);
  CHECK(hook_calls > 0);
  CHECK(asian_get_first_page(result) == -1);
  CHECK(asian_get_next_blob(result, 3) == -1);
  char16_t value[4] = {0};
  CHECK(asian_get_blob_value(result, 0, value, 4) == ASIAN_ERROR_READ);
  CHECK(asian_get_blob_font_name(result, 0) == 5);
  CHECK(asian_which_text_direction(result, 0) == 3);

  /* Creation failures still hand out a handle with the text. */
  EngineHandle* engine = NULL;
  const char* dirs[] = {"/nonexistent-a", "/nonexistent-b"};
  int code = asian_create_engine(&engine, "missing_engine.xml", dirs, dirs + 2, true, NULL);
  CHECK(code != 0);
  CHECK(engine != NULL);
  CHECK(strlen(asian_get_last_error(engine)) > 0);
  CHECK(asian_read(engine, result, value, 1, 1, 1, 2, 300, 300, NULL, NULL, NULL, 0, 1) == ASIAN_ERROR_READ);
  asian_close(engine);

  code = asian_create_engine(&engine, "engine.bmp", NULL, NULL, true, NULL);
  CHECK(code != 0);
  asian_close(engine);

  /* A result handle where a resources manager is expected. */
  code = asian_create_engine(&engine, "engine.xml", NULL, NULL, true, result);
  CHECK(code == ASIAN_ERROR_ENGINE);
  asian_close(engine);

  asian_close(NULL);
  asian_delete_ocr_result(NULL);
  asian_delete_ocr_result(result);

  ResultHandle* manager = asian_create_ressources_manager();
  CHECK(manager != NULL);
  asian_delete_ressources_manager(manager);

  /* Either delete releases either kind of handle. */
  manager = asian_create_ressources_manager();
  result = asian_create_ocr_result();
  asian_delete_ocr_result(manager);
  asian_delete_ressources_manager(result);

  /* A null hook brings back the default allocator: allocating still works,
   * and the counting hook is no longer called. */
  asian_redefine_malloc(NULL);
  const int calls_before = hook_calls;
  result = asian_create_ocr_result();
  CHECK(result != NULL);
  CHECK(hook_calls == calls_before);
  asian_delete_ocr_result(result);

  /* The outside engine library lies beside libasian_ocr.so; a directory
   * must be absolute. */
  CHECK(load_corvane_libraries("relative") == ASIAN_ERROR_CORVANE_LOAD);
  CHECK(load_corvane_libraries(NULL) == 0);
  CHECK(close_corvane_libraries() == 0);
  CHECK(close_corvane_libraries() == 0);

  printf("%d passed, %d failed\n", passes, failures);
  return failures == 0 ? 0 : 1;
}
