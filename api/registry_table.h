// The registry table: every class-name pair that engine files may name.
#ifndef API_REGISTRY_TABLE_H_
#define API_REGISTRY_TABLE_H_

namespace ocr::api {

// Adds every pair of the table to the loader catalogue, in table order.
// Safe to call again, also after a failure part way (pairs already there
// are left as they are).
void add_registry_table();

}  // namespace ocr::api

#endif  // API_REGISTRY_TABLE_H_
