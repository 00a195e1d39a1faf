#pragma once

// The global bus holder (a counted copy of "master.audiobus"); null when there is none.

namespace SoundBusSystem
{
class BusHolder;
}

void LoadGlobalBusHolder();
void ReleaseGlobalBusHolder();
const SoundBusSystem::BusHolder* GetGlobalBusHolder();
