// A hostile answer of the authentication service to the engine executable: a token document of ten
// thousand nested arrays (20 KB). The upload's callback hears the failure on the worker thread, the
// script hears it from the main thread, and the run ends as the script asks.

#ifdef ENGINE_EXECUTABLE_PATH
#include "ExecutableRunSupport.h"
#endif
#include "support/TestFolderLocation.h"
#include "support/network/FakeWebServices.h"

#include <gtest/gtest.h>

#include <string>

TEST(CredentialAnswerExecutableTest, ATokenNestingTenThousandArraysIsRefusedAndTheRunGoesOn)
{
#ifndef ENGINE_EXECUTABLE_PATH
    GTEST_SKIP() << "no engine executable in this build";
#else
    FakeWebServices services;
    services.AnswerDocuments("auth", 1, "", "vhg-auth.",
                             {{"token", std::string(10000, '[') + std::string(10000, ']'), "success"}});
    TempFolder folder{"credential_answer_runs"};
    const ExecutableRun engine(folder.mPath, services.BaseUrl());
    const int rc =
        engine.Run(folder.mPath / "home", "function onUpload(success, detail)\n"
                                          "  local f = io.open('out.txt', 'w')\n"
                                          "  f:write('upload ', tostring(success), ',', tostring(detail), '\\n')\n"
                                          "  f:close()\n"
                                          "  EngineQuit()\n"
                                          "end\n"
                                          "NetworkAPIUploadCredentials('onUpload')\n");
    EXPECT_EQ(rc, 0) << engine.Stderr();
    EXPECT_EQ(engine.Out(), "upload false,Parse Error\n");
    EXPECT_NE(engine.Stderr().find("a JSON text nests deeper than 64 levels: refused"), std::string::npos)
        << engine.Stderr();
#endif
}
