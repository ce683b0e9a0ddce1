// The choice of form by extension and the wording of load failures.
#include "serialization/resource_loading.h"

#include "foundation/core/exceptions.h"

namespace common {

std::filesystem::path find_with_other_extension(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return path;
  const std::string extension = path.extension().string();
  std::filesystem::path twin = path;
  if (extension == ".xml") {
    twin.replace_extension(".bin");
  } else if (extension == ".bin") {
    twin.replace_extension(".xml");
  } else {
    return path;
  }
  return std::filesystem::exists(twin, error) ? twin : path;
}

namespace internal {

ResourceForm resource_form_of(const std::filesystem::path& path, int code, const std::string& prefix) {
  const std::string extension = path.extension().string();
  if (extension == ".xml") return ResourceForm::kXml;
  if (extension == ".bin") return ResourceForm::kBinary;
  throw BasicException(prefix + path.string() + " extention " + extension +
                           " is not supported, supported extensions are 'bin' and 'xml'",
                       code);
}

namespace {

[[noreturn]] void rethrow_wrapped(const std::filesystem::path& path, int std_exception_code,
                                  const std::string& std_exception_prefix) {
  const std::string text_prefix = "The file " + path.string() + " could not be read because of error : ";
  try {
    throw;
  } catch (const std::exception& e) {
    throw BasicException(std_exception_prefix + e.what(), std_exception_code);
  } catch (const char* e) {
    throw BasicException(text_prefix + (e != nullptr ? e : ""), -15002);
  } catch (const std::string& e) {
    throw BasicException(text_prefix + e, -15002);
  } catch (...) {
    throw BasicException("The file " + path.string() + " could not be read because of unknown error", -15002);
  }
}

}  // namespace

void rethrow_engine_file_failure(const std::filesystem::path& path) {
  rethrow_wrapped(path, -10017, "error while loading file " + path.string() + " : ");
}

void rethrow_data_file_failure(const std::filesystem::path& path) {
  rethrow_wrapped(path, -15002, "The file " + path.string() + " could not be read because of error : ");
}

}  // namespace internal

}  // namespace common
