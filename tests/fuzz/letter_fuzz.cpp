// The letter-file reader: a letter file made of any bytes, read through LetterIndex (the
// program's reader) and through the tools' whole-file reading, which must agree on the entries
// under the corrupt-header readings. Then an entry appended through LetterIndex must read back
// as the old entries followed by the new one.
#include "data/database_image.h"
#include "data/letter_index.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/memory_files.h"

namespace acdir::fuzzing {

void fuzzOne(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = bytesOf(data, size);
  MemoryFiles files;
  files.files["S.IDX"] = std::string(bytes);
  const std::vector<std::int16_t> entries = letterEntries(bytes);

  LetterIndex letters(files, "S.IDX");
  const int last = letters.lastEntry();
  require(last >= 1 && last <= std::max<std::int64_t>(1, static_cast<std::int64_t>(size / 2)),
          "lastEntry lies within the file");
  require(entries.size() == static_cast<std::size_t>(last - 1), "one entry per record to last");
  for (int k = 2; k <= last; ++k) {
    require(letters.entry(k) == entries[static_cast<std::size_t>(k - 2)],
            "the program and the tools read the same entries");
  }
  const auto number = static_cast<std::int16_t>(size == 0 ? 2 : 2 + data[0] % 200);
  require(letters.append(number), "a small file takes one more entry");
  letters.close();
  std::vector<std::int16_t> expected = entries;
  expected.push_back(number);
  require(letterEntries(files.files["S.IDX"]) == expected, "the appended entry reads back last");
}

}  // namespace acdir::fuzzing
