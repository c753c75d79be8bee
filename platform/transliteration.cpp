// Transliteration through iconv. glibc takes its transliteration tables from the thread's
// LC_CTYPE locale (the POSIX locale has almost none), so the conversion runs under C.UTF-8,
// which glibc always provides, and an unknown character comes out as "?".
#include "platform/transliteration.h"

#include <iconv.h>
#include <locale.h>

#include <map>

#include "platform/cp437.h"

namespace acdir {
namespace {

class Transliterator {
 public:
  Transliterator() : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
    if (locale_ == locale_t{}) return;
    const locale_t before = ::uselocale(locale_);
    converter_ = ::iconv_open("ASCII//TRANSLIT", "UTF-8");
    ::uselocale(before);
  }
  ~Transliterator() {
    if (converter_ != kNone) ::iconv_close(converter_);
    if (locale_ != locale_t{}) ::freelocale(locale_);
  }
  Transliterator(const Transliterator&) = delete;
  Transliterator& operator=(const Transliterator&) = delete;

  std::optional<std::string> ascii(char32_t codePoint) {
    if (converter_ == kNone) return std::nullopt;
    const auto known = cache_.find(codePoint);
    if (known != cache_.end()) return known->second;
    return cache_[codePoint] = convert(codePoint);
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

  std::optional<std::string> convert(char32_t codePoint) {
    std::string in = utf8Of(codePoint);
    char out[32];
    char* inAt = in.data();
    std::size_t inLeft = in.size();
    char* outAt = out;
    std::size_t outLeft = sizeof out;
    const locale_t before = ::uselocale(locale_);
    ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    const std::size_t result = ::iconv(converter_, &inAt, &inLeft, &outAt, &outLeft);
    ::uselocale(before);
    const std::string text(out, outAt);
    // "?" is iconv's mark for a character it has no form for; an empty text drops the character.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0 || text.empty() || text == "?") {
      return std::nullopt;
    }
    return text;
  }

  locale_t locale_;
  iconv_t converter_ = kNone;
  std::map<char32_t, std::optional<std::string>> cache_;
};

}  // namespace

std::optional<std::string> nearestAscii(char32_t codePoint) {
  static Transliterator transliterator;
  return transliterator.ascii(codePoint);
}

}  // namespace acdir
