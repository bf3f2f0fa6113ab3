#pragma once
// The program's own time control: 300 seconds, and 300 more after every 40th move. The players
// of a console game keep it, and the XBoard clock starts from it until a front end sets another.
namespace korvalen::logic {

inline constexpr int CONTROL_MOVES = 40;
inline constexpr int CONTROL_SECONDS = 300;

}  // namespace korvalen::logic
