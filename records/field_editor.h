// The field line editor: edits one field of the record screen in place, in overwrite mode, and
// reports the key that left it. The text on the screen is what counts; the editor loop reads the
// values back from the cells afterwards.
#pragma once

#include <string>
#include <string_view>

namespace acdir {

struct ToolkitState;

// What editField returns.
struct FieldEdit {
  std::string text;          // the result text: the first textEnd characters of the buffer
  bool exitedByKey = false;  // left with Escape or an extended key the editor does not handle
  int exitKey = 0;           // with exitedByKey: 27 for Escape, else the extended key's scan code
};

// Edits the field whose first cell the cursor stands on. `defaultText` is the w cells shown in
// the field and the one cell after it; `width` is w.
FieldEdit editField(ToolkitState& t, std::string_view defaultText, int width);

}  // namespace acdir
