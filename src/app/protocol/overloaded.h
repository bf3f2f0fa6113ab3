#pragma once
// Lets std::visit take one lambda for each alternative of a command.
namespace korvalen::app {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Spelt out for compilers that do not deduce an aggregate's arguments (clang before 17).
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace korvalen::app
