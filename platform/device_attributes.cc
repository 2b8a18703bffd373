#include "platform/device_attributes.h"

bool DeviceAttributesHaveSixel(const std::string& answer) {
  size_t start = answer.find("\x1b[?");
  if (start == std::string::npos) return false;
  int value = 0;
  bool digits = false;
  for (size_t i = start + 3; i < answer.size(); ++i) {
    char ch = answer[i];
    if (ch >= '0' && ch <= '9') {
      value = value * 10 + (ch - '0');
      digits = true;
    } else {
      if (digits && value == 4) return true;
      value = 0;
      digits = false;
      if (ch == 'c') break;
    }
  }
  return false;
}
