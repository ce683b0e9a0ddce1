// vesk_serialization::Record<T>: how the fields of one class are read from a
// resource file, in both forms.
//
// Every readable class has its own specialisation, found by the exact type of
// the object being read; the primary template is declared and never defined,
// so a class without a reader does not compile instead of silently reading
// as its base (which would leave its own fields unread and shift every field
// after it):
//
//   namespace vesk_serialization {
//   template <>
//   struct Record<ocr::MyClass> {
//     template <class Reader>
//     static void read(Reader& reader, ocr::MyClass& object, uint32_t version);
//   };
//   }  // namespace vesk_serialization
//
//   struct Derived : ocr::MyClass {};
//   reader.read_body("x", derived);  // error: incomplete type Record<Derived>
//
// A class template gets a partial specialisation (Record<common::Pool<T>>).
// A record reads its base part, when it has one, with an explicit
// read_body("base", static_cast<Base&>(object)).
#ifndef SERIALIZATION_RECORD_H_
#define SERIALIZATION_RECORD_H_

namespace vesk_serialization {

template <class T>
struct Record;

}  // namespace vesk_serialization

#endif  // SERIALIZATION_RECORD_H_
