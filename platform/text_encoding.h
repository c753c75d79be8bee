// The encodings a CSV file comes in and goes out in besides UTF-8: Windows-1252 (older
// spreadsheets), Latin-1 (ISO 8859-1) and code page 437 (DOS-era lists, the data files' own
// set), and UTF-16 told by its byte order mark (a spreadsheet's "Unicode text"). Text is read
// into UTF-8 byte for byte; the ASCII range, and so the CSV's commas, quotes and line ends, is
// the same in all of them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace acdir {

enum class TextEncoding { kUtf8, kWindows1252, kLatin1, kCp437 };

// The encoding a name gives, in any letter case: utf-8 (utf8), windows-1252 (cp1252),
// latin-1 (latin1, iso-8859-1), cp437 (ibm437); nothing for another name.
std::optional<TextEncoding> textEncodingNamed(std::string_view name);
// The name the options take: "utf-8", "windows-1252", "latin-1", "cp437".
std::string_view textEncodingName(TextEncoding encoding);

// Single-byte text in `from` as UTF-8 (UTF-8 itself is returned as it is). The five bytes that
// Windows-1252 leaves undefined stand for the control characters of the same number, as
// Windows reads them.
std::string toUtf8(std::string_view text, TextEncoding from);
// Text that starts with a UTF-16 byte order mark (FF FE little-endian, FE FF big-endian) as
// UTF-8 without the mark; nothing for other text. A lone surrogate becomes U+FFFD.
std::optional<std::string> utf16ToUtf8(std::string_view text);

// Whether every byte of `text` is part of a valid UTF-8 character.
bool isUtf8(std::string_view text);
// The single-byte encoding text that is no UTF-8 is most likely in: code page 437 when most of
// its bytes above 127 are where code page 437 keeps its accented letters (128 to 165),
// Windows-1252 (which Latin-1 text also reads as) otherwise.
TextEncoding likelyEncoding(std::string_view text);

// Whether UTF-8 text is UTF-8 that was read as Windows-1252 (or Latin-1) and written out again
// as UTF-8, as a spreadsheet told nothing does ("CAFÃ‰" for "CAFÉ"): every character has a
// Windows-1252 byte, and those bytes are UTF-8 with a character beyond ASCII.
bool looksDoublyEncoded(std::string_view utf8);

// UTF-8 text in `to`. A character `to` has no form for is written as its nearest ASCII form
// (platform/transliteration.h), or as "?" when it has none; both are counted.
struct EncodedText {
  std::string bytes;
  std::size_t replaced = 0;  // characters written as their nearest form or as "?"
};
EncodedText fromUtf8(std::string_view utf8, TextEncoding to);

}  // namespace acdir
