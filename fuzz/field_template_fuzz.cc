// Templates and values from the fuzzer: formatting and writing never fault, and the screen stays intact.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text_screen.h"
#include "samp04/field_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t tlen = data[0] % 64;
  if (tlen + 1 > size) tlen = size - 1;
  std::string tmpl(reinterpret_cast<const char*>(data + 1), tlen);
  if (tmpl.find_first_of("#\\") == std::string::npos) return 0;  // a template always has a field
  std::vector<FieldValue> values;
  size_t i = 1 + tlen;
  while (i + 5 <= size && values.size() < 8) {
    int32_t v;
    std::memcpy(&v, data + i + 1, 4);
    if (data[i] & 1) {
      values.emplace_back(static_cast<long long>(v));
    } else {
      values.emplace_back(std::string(reinterpret_cast<const char*>(data + i + 1), 4));
    }
    i += 5;
  }
  FieldTemplate t(tmpl);
  std::string out = t.Format(values);
  TextScreen screen;
  screen.Locate(25, 1);
  WriteFields(screen, t, values, true);
  (void)out;
  return 0;
}
