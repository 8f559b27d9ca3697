#include "runtime/impl/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace ink::runtime::internal {

namespace {

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

// Significant digits for a float's text: 7, plus one per integer digit
// beyond the first. The division is done in float, as the rule demands.
int float_precision(float x) {
  int digits = 7;
  float f = x;
  // An infinity would never drop below 1; it keeps the base precision.
  while (f > 1.0f && std::isfinite(f)) {
    f = f / 10.0f;
    ++digits;
  }
  return digits;
}

// Removes trailing zeros and then a bare point from the mantissa. In the
// exponential form the exponent is kept as it is (its zeros are digits).
std::size_t trim_mantissa(char* text, std::size_t length) {
  std::size_t mantissa_end = length;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == 'e' || text[i] == 'E') {
      mantissa_end = i;
      break;
    }
  }
  if (std::string_view(text, mantissa_end).find('.') == std::string_view::npos) return length;
  std::size_t end = mantissa_end;
  while (end > 0 && text[end - 1] == '0') --end;
  if (end > 0 && text[end - 1] == '.') --end;
  std::size_t exponent_length = length - mantissa_end;
  std::memmove(text + end, text + mantissa_end, exponent_length);
  text[end + exponent_length] = '\0';
  return end + exponent_length;
}

}  // namespace

std::size_t float_text(float x, std::array<char, 64>& out) {
  int written = std::snprintf(out.data(), out.size(), "%#.*g", float_precision(x), static_cast<double>(x));
  auto length = std::min(static_cast<std::size_t>(written < 0 ? 0 : written), out.size() - 1);
  return trim_mantissa(out.data(), length);
}

value value::numeric_cast(numeric_target target) const {
  switch (target) {
    case numeric_target::boolean:
      switch (_type) {
        case value_type::boolean: return *this;
        case value_type::uint32:
        case value_type::int32: return value{get_uint32() != 0};
        case value_type::float32: return value{get_float() != 0.0f};
        default: {
          std::string message = "invalid numeric_cast to boolean from: " + std::to_string(static_cast<std::uint32_t>(_type));
          throw std::runtime_error(message);
        }
      }
    case numeric_target::int32:
      switch (_type) {
        case value_type::boolean: return value{static_cast<std::int32_t>(get_bool())};
        case value_type::uint32:
        case value_type::int32: return value{get_int32()};
        default: fail("invalid cast to int!");
      }
    case numeric_target::uint32:
      switch (_type) {
        case value_type::boolean: return value{static_cast<std::uint32_t>(get_bool())};
        case value_type::uint32: return *this;
        default: fail("invalid cast to uint!");
      }
    case numeric_target::float32:
      switch (_type) {
        case value_type::boolean: return value{get_bool() ? 1.0f : 0.0f};
        case value_type::uint32: return value{static_cast<float>(get_uint32())};
        case value_type::int32: return value{static_cast<float>(get_int32())};
        case value_type::float32: return *this;
        default: fail("invalid numeric_cast!");
      }
  }
  fail("invalid numeric_cast!");
}

std::string_view value::toStr(text_buffer& buffer) const {
  switch (_type) {
    case value_type::uint32: {
      int n = std::snprintf(buffer.data(), buffer.size(), "%u", static_cast<unsigned>(get_uint32()));
      return {buffer.data(), static_cast<std::size_t>(n)};
    }
    case value_type::int32: {
      int n = std::snprintf(buffer.data(), buffer.size(), "%d", static_cast<int>(get_int32()));
      return {buffer.data(), static_cast<std::size_t>(n)};
    }
    case value_type::float32: {
      std::array<char, 64> text;
      std::size_t n = float_text(get_float(), text);
      std::memcpy(buffer.data(), text.data(), n + 1);
      return {buffer.data(), n};
    }
    case value_type::string: return get_string();
    case value_type::newline: return "\n";
    default: fail("only support toStr for numeric types");
  }
}

}  // namespace ink::runtime::internal
