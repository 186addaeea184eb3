// Tells Quarnview's main window that its dpi has changed, as Windows does
// when the window is dragged to a monitor of another scale: WM_DPICHANGED
// with the new dpi and the rectangle the system suggests. The rectangle is
// written into the program's own memory, since a message's pointer is read
// in the receiver's.
//
// usage: quarn_send_dpi_changed DPI LEFT TOP RIGHT BOTTOM
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: quarn_send_dpi_changed DPI LEFT TOP RIGHT BOTTOM\n", stderr);
    return 2;
  }
  const HWND window = FindWindowW(L"QuarnviewWindow", L"Quarnview");
  DWORD id = 0;
  if (!window || !GetWindowThreadProcessId(window, &id)) return std::fputs("no Quarnview window\n", stderr), 1;
  const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, id);
  const RECT suggested{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
  void* there = process ? VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT, PAGE_READWRITE) : nullptr;
  if (!there || !WriteProcessMemory(process, there, &suggested, sizeof suggested, nullptr))
    return std::fputs("cannot write into Quarnview's memory\n", stderr), 1;
  const WORD dpi = static_cast<WORD>(std::atoi(argv[1]));
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(there));
  VirtualFreeEx(process, there, 0, MEM_RELEASE);
  CloseHandle(process);
  return 0;
}
