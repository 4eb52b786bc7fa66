#pragma once

#include "HeadlessFixture.h"
#include "Renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovin::test {

struct RenderResult {
    int status = -1;
    std::string errors;
};

// Runs "tovinator --render ARGS..." in this process, capturing what it prints on stderr.
inline RenderResult renderInProcess(const std::vector<std::string>& args) {
    app();
    std::vector<std::string> all{"tovinator", "--render"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    RenderResult r;
    ::testing::internal::CaptureStderr();
    r.status = runRenderCommand(static_cast<int>(all.size()), argv.data());
    r.errors = ::testing::internal::GetCapturedStderr();
    return r;
}

// Renders `lines` with `options` into the folder's file `name`.
inline RenderResult renderScript(const TempFolder& folder, const std::string& name,
                                 const std::vector<std::string>& options,
                                 const std::vector<std::string>& lines) {
    std::vector<std::string> args{folder.file(name)};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(folder.script(lines));
    return renderInProcess(args);
}

} // namespace tovin::test
