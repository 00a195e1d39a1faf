#include "particles/ParticleEntryTypes.h"

#include <array>
#include <utility>

#include "particles/ParticleEntryArray.h"

namespace
{

template <int... N>
constexpr std::array<void (*)(), sizeof...(N)> MakeEntryRegistrars(std::integer_sequence<int, N...>)
{
    return {&RegisterParticleEntryArray<N>...};
}

constexpr auto kEntryRegistrars = MakeEntryRegistrars(std::make_integer_sequence<int, 32>());

} // namespace

void RegisterParticleEntryTypes()
{
    for (void (*registrar)() : kEntryRegistrars)
        registrar();
}
