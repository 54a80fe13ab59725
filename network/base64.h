// Base64 (RFC 4648, standard alphabet, "=" padding): the binary records of lobby data and member
// data ("roominfo", "memberorder", "userdata") travel as its text.
//
// Decoding stops at the first "=" or at the first character outside the alphabet; a last group
// of 2 or 3 characters gives 1 or 2 bytes, a lone last character gives none. The text comes from
// other players: decoding never writes past the capacity it is given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gumo::net {

std::string EncodeBase64(const uint8_t* bytes, size_t n);
std::vector<uint8_t> DecodeBase64(std::string_view text);
// Decodes into destination when the result fits the capacity (a shorter result fills only its
// length); false, with nothing written, when it does not. *decoded gets the result's length.
bool DecodeBase64Into(std::string_view text, uint8_t* destination, size_t capacity, size_t* decoded = nullptr);

}  // namespace gumo::net
