#pragma once

// Shared by the tests of the cameras category, whose functions several layers contribute: each
// function called with arguments that name no usable camera agent, its results described as text.

#include <gtest/gtest.h>

#include <string>

#include "../SceneTestSupport.h"

namespace scenetest
{
struct CameraNeutralCase
{
    const char* function;
    const char* neutral;      // the described results
    bool bAgentWithoutCamera; // whether a camera-less agent also gives the neutral result
};

// Defines the script function Describe(...): the count of its arguments, then each as text
// (vectors as "(x y z)").
inline void DefineCameraResultDescriber()
{
    FirstScriptResult("function Describe(...)"
                      " local r = table.pack(...) local parts = {tostring(r.n)}"
                      " for i = 1, r.n do local v = r[i]"
                      "  if type(v) == 'userdata' then v = string.format('(%g %g %g)', v.x, v.y, v.z) end"
                      "  parts[#parts + 1] = tostring(v) end"
                      " return table.concat(parts, ' ') end");
}

// Every case with every unusable agent argument, and with the camera-less agent where the case
// says so.
template <size_t N>
void ExpectCameraNeutralResults(const CameraNeutralCase (&cases)[N], const char* agentWithoutCamera)
{
    const char* badAgents[] = {"", "nil", "42", "'Nobody'", "{}", "{x = 1}", "true", "print"};
    for (const CameraNeutralCase& c : cases)
    {
        for (const char* agent : badAgents)
        {
            const std::string chunk =
                std::string("return Describe(") + c.function + "(" + agent + (agent[0] ? ", " : "") + "'1,2,3', 4, 5))";
            EXPECT_EQ(FirstScriptResult(chunk.c_str()), c.neutral) << chunk;
        }
        if (c.bAgentWithoutCamera)
        {
            const std::string chunk =
                std::string("return Describe(") + c.function + "('" + agentWithoutCamera + "', '1,2,3', 4, 5))";
            EXPECT_EQ(FirstScriptResult(chunk.c_str()), c.neutral) << chunk;
        }
    }
}
} // namespace scenetest
