#pragma once
// Constants of the note-band mapping, in extended precision.

namespace quenby {

inline constexpr long double semitone_ratio = 1.0594630943592952645618252949463L;     // 2^(1/12)
inline constexpr long double upper_edge_factor = 1.0293022366434920287823718007739L;  // 2^(1/24)
inline constexpr long double lower_edge_factor = 0.9715319411536058687459882544657L;  // 2^(-1/24)
inline constexpr float level_floor = 0.00001f;

}  // namespace quenby
