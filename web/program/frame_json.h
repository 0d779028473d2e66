// What the page shows of the program's state, as JSON texts: the parameters the module declared
// (kinds, defaults, allowed and slider ranges) and the values of the frame the flags describe.
#pragma once

#include <string>
#include <vector>

#include "host/records.h"
#include "tools/command_line.h"

// One object per declared parameter, in declaration order (parameter 1 first).
std::string DescribeParameters(const std::vector<ParamSlot>& declared);
// The frame's size, ring values, colours, composite state, ratios, quality and extent hint, with
// whether an input image is laid under it.
std::string DescribeFrame(const RenderOptions& options);
