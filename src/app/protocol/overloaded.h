#pragma once
// Lets std::visit take one lambda for each alternative of a command.
namespace korvalen::app {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

}  // namespace korvalen::app
