#pragma once

// The navigation camera's start-up row: at its start the module's set-up step and the settling
// script functions of the cameras category; its stop removes both.

void RegisterNavCamTypes();
bool StartNavCams();
void StopNavCams();
