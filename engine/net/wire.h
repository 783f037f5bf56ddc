// The packet layout of the transport, read before any argument is decoded:
//   call:     [KIND_CALL] [key length] [key "singleton/name"] [MessagePack argument array]
//   your id:  [KIND_ID] [id, 4 bytes little-endian]            (server to a new client, first of all)
//   reason:   [KIND_REASON] [UTF-8 text]                      (just before a disconnect)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::net::wire {

inline constexpr uint8_t KIND_CALL = 1;
inline constexpr uint8_t KIND_ID = 2;
inline constexpr uint8_t KIND_REASON = 3;

inline constexpr size_t MAX_KEY = 255;
inline constexpr size_t CALL_HEADER = 2; // kind and key length
inline constexpr size_t MAX_REASON = 512;
// Room for the internal packets and ENet's own framing above the largest call.
inline constexpr size_t SLACK = 1024;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Texts the game prints or stores as
// JSON must never hold bytes JSON cannot carry.
bool valid_utf8(const uint8_t* data, size_t size);

// The most fragments a peer may announce for one packet of at most packet_limit bytes.
size_t max_fragments(size_t packet_limit);
// False when an ENet datagram holds a fragment command announcing more than max_fragments fragments (ENet
// itself takes up to a million and reserves room for them before checking any). Datagrams this cannot
// read are left to ENet, which drops them.
bool fragments_bounded(const uint8_t* datagram, size_t size, size_t max_fragments);

inline std::string call_key(const std::string& singleton, const std::string& name) {
    return singleton + "/" + name;
}

} // namespace engine::net::wire
