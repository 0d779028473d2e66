// The module's entry point: VorlaneMain receives every command from the host and hands it to
// its handler. Kept apart from the core so that programs linking the core keep their own main.
#include "host/entry.h"

#include "host/commands.h"
#include "host/params.h"
#include "render/render_frame.h"

int32_t VorlaneMain(int32_t command, HostInData* in, HostOutData* out, ParamSlot** params,
                    PixelBuffer* output, void* extra) {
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

// The library's entry point in place of the C run-time's start-up, which would allocate, load
// libraries and change page protection at load: the module needs no per-thread notifications
// and does nothing else of its own at load or unload.
extern "C" BOOL WINAPI VorlaneDllEntry(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}
#endif
