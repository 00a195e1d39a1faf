#pragma once

#include <cstdint>

// Request method codes of the engine's HTTP requests.
enum HttpMethod : int32_t
{
    eHttpMethod_None = 0,
    eHttpMethod_Get = 1,
    eHttpMethod_Post = 2,
    eHttpMethod_Put = 3,
    eHttpMethod_Delete = 4,
};
