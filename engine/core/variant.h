// The dynamic value of game records, and readers that turn any value into a typed one without throwing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace engine {

// Insertion-ordered, so records keep the order their keys were added in.
using Variant = nlohmann::ordered_json;

// Each reader returns the fallback for a missing, malformed or non-finite value. Numbers read as integers
// accept floats (truncated toward zero, as JSON brings integers back as floats) and the other way round.
int64_t to_int(const Variant& v, int64_t fallback = 0);
double to_float(const Variant& v, double fallback = 0.0);
std::string to_text(const Variant& v, std::string_view fallback = "");
bool to_bool(const Variant& v, bool fallback = false);
// [x, y, z] of numbers a float can hold; anything else gives the fallback.
glm::vec3 to_vec3(const Variant& v, glm::vec3 fallback = glm::vec3(0.0f));
Variant from_vec3(const glm::vec3& p);

// The value under key when v is an object holding it, else a null value.
const Variant& field(const Variant& v, std::string_view key);
bool has_field(const Variant& v, std::string_view key);

// Typed reads of one field.
inline int64_t int_field(const Variant& v, std::string_view key, int64_t fallback = 0) {
    return to_int(field(v, key), fallback);
}
inline double float_field(const Variant& v, std::string_view key, double fallback = 0.0) {
    return to_float(field(v, key), fallback);
}
inline std::string text_field(const Variant& v, std::string_view key, std::string_view fallback = "") {
    return to_text(field(v, key), fallback);
}
inline bool bool_field(const Variant& v, std::string_view key, bool fallback = false) {
    return to_bool(field(v, key), fallback);
}

// True for a number (integer or finite float); bools are not numbers here.
bool is_number(const Variant& v);

// Numbers from saves, accounts and clients: a number of any kind (a bool as 0 or 1) truncated toward zero
// into lo..hi, huge values landing on a bound; anything else, NaN and the infinities read as the fallback.
int64_t clamped_int(const Variant& v, int64_t lo, int64_t hi, int64_t fallback);
// a + b held at the int64 limits instead of overflowing.
int64_t saturating_add(int64_t a, int64_t b);
// Adds amount to the number under key (read as clamped_int with fallback lo), keeps it inside lo..hi and
// returns it; record becomes an object when it is none.
int64_t add_clamped(Variant& record, std::string_view key, int64_t amount, int64_t lo, int64_t hi);

} // namespace engine
