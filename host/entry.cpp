// The module's entry point: main receives every command from the host and hands it to its
// handler. Kept apart from the core so that programs linking the core keep their own main.
#include <cstdint>

#include "host/commands.h"
#include "host/params.h"
#include "host/records.h"
#include "mathutil/export.h"
#include "render/render_frame.h"

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmain"
#endif

// The module exports its entry point as main. A program that links it in statically has a main
// of its own (the WebAssembly preview) and names it otherwise; the host reaches it by pointer.
#ifndef VORLANE_ENTRY_NAME
#define VORLANE_ENTRY_NAME main
#endif

VORLANE_EXPORT int32_t VORLANE_ENTRY_NAME(int32_t command, HostInData* in, HostOutData* out,
                                          ParamSlot** params, PixelBuffer* output, void* extra) {
  (void)extra;  // no handler reads it
  // Compared unsigned: a command negative as a signed number has no handler.
  switch (static_cast<uint32_t>(command)) {
    case CommandAbout:
      return ShowAbout(in, out);
    case CommandGlobalSetUp:
      return GlobalSetUp(in, out);
    case CommandGlobalTearDown:
      return GlobalTearDown(in, out);
    case CommandParamSetUp:
      return DeclareParams(in, out);
    case CommandRender:
      return RenderFrame(in, out, params, output);
    default:
      return 0;
  }
}

#if defined(_WIN32)
#include <windows.h>

// The module needs no per-thread notifications and does nothing else of its own at load.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}
#endif
