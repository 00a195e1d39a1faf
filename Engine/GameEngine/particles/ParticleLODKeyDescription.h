#pragma once

// The description of the particle level-of-detail key (a start-up row of the particle layer): its
// three scales stored member by member; read from text as up to three blank-separated numbers,
// never written as text; two keys are equal when their three scales are.

void RegisterParticleLODKeyType();
