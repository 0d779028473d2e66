// What the Windows module carries for the host beyond its code: its export and import tables,
// the declaration resource and the version resource, read from the image loaded in this
// process.

#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"

namespace {

// The image base of the loaded module, found from its entry point.
HMODULE ImageOf(const harness::Module& module) {
  HMODULE image = nullptr;
  const BOOL found = GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(module.entry()), &image);
  return found ? image : nullptr;
}

const uint8_t* BaseOf(HMODULE image) {
  return reinterpret_cast<const uint8_t*>(image);
}

const IMAGE_DATA_DIRECTORY& DirectoryOf(HMODULE image, int entry) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(BaseOf(image) + dos->e_lfanew);
  return nt->OptionalHeader.DataDirectory[entry];
}

template <typename T>
const T* At(HMODULE image, DWORD rva) {
  return reinterpret_cast<const T*>(BaseOf(image) + rva);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

class WindowsModule : public testing::Test {
 protected:
  void SetUp() override {
    image_ = ImageOf(module_);
    ASSERT_NE(image_, nullptr);
  }
  harness::Module module_;
  HMODULE image_ = nullptr;
};

TEST_F(WindowsModule, ExportsExactlyTheEntryPointAndTheSixUtilities) {
  const IMAGE_DATA_DIRECTORY& directory = DirectoryOf(image_, IMAGE_DIRECTORY_ENTRY_EXPORT);
  ASSERT_NE(directory.VirtualAddress, 0u);
  const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(image_, directory.VirtualAddress);
  const auto* names = At<DWORD>(image_, exports->AddressOfNames);
  std::set<std::string> exported;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    exported.insert(At<char>(image_, names[i]));
  }
  const std::set<std::string> expected = {
      "main",          "M_RoundDouble",  "M_SetIdentityMatrix", "M_TranslateMatrix",
      "M_ScaleMatrix", "M_ConcatMatrix", "M_RotateMatrix"};
  EXPECT_EQ(exported, expected);
  EXPECT_EQ(exports->NumberOfNames, 7u);
  EXPECT_EQ(exports->NumberOfFunctions, 7u);  // nothing exported by ordinal only
}

// The module runs no C run-time start-up and takes its maths functions from MinGW's static
// library: at load it only turns off thread notifications, so that is all it imports. Nothing
// that allocates, loads libraries, changes page protection, keeps per-thread state, prints or
// aborts.
TEST_F(WindowsModule, ImportsOnlyDisableThreadLibraryCalls) {
  const IMAGE_DATA_DIRECTORY& directory = DirectoryOf(image_, IMAGE_DIRECTORY_ENTRY_IMPORT);
  ASSERT_NE(directory.VirtualAddress, 0u);
  std::map<std::string, std::set<std::string>> imports;  // lower-case DLL name -> functions
  size_t byOrdinal = 0;
  for (const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(image_, directory.VirtualAddress);
       entry->Name != 0; ++entry) {
    std::set<std::string>& functions = imports[Lower(At<char>(image_, entry->Name))];
    // The name table stays as linked; the address table is overwritten at load.
    for (const auto* thunk = At<IMAGE_THUNK_DATA32>(image_, entry->OriginalFirstThunk);
         thunk->u1.AddressOfData != 0; ++thunk) {
      if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) {
        ++byOrdinal;
      } else {
        functions.insert(At<IMAGE_IMPORT_BY_NAME>(image_, thunk->u1.AddressOfData)->Name);
      }
    }
  }
  const std::map<std::string, std::set<std::string>> expected = {
      {"kernel32.dll", {"DisableThreadLibraryCalls"}},
  };
  EXPECT_EQ(imports, expected);
  EXPECT_EQ(byOrdinal, 0u);
  EXPECT_EQ(DirectoryOf(image_, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).Size, 0u);
  // No thread-local storage either: its callbacks would run at load and at every thread.
  EXPECT_EQ(DirectoryOf(image_, IMAGE_DIRECTORY_ENTRY_TLS).Size, 0u);
}

// The declaration, property by property: vendor code, key (both four-character codes, stored
// reversed), id 0, data length, data, zero bytes up to a multiple of four.
// clang-format off
const uint8_t kDeclaration[254] = {
    1, 0,  0, 0, 0, 0,  11, 0, 0, 0,                                       // mark, version, count
    'K', 'R', 'Z', '4', 'd', 'n', 'i', 'k', 0, 0, 0, 0, 4, 0, 0, 0,        // "kind"
    'T', 'K', 'F', 'e',                                                    //   "eFKT"
    'K', 'R', 'Z', '4', 'e', 'm', 'a', 'n', 0, 0, 0, 0, 8, 0, 0, 0,        // "name"
    7, 'V', 'o', 'r', 'l', 'a', 'n', 'e',
    'K', 'R', 'Z', '4', 'g', 't', 'a', 'c', 0, 0, 0, 0, 8, 0, 0, 0,        // "catg"
    6, 'R', 'e', 'n', 'd', 'e', 'r', 0,
    'K', 'R', 'Z', '4', '6', '8', 'x', 'w', 0, 0, 0, 0, 8, 0, 0, 0,        // "wx86"
    'm', 'a', 'i', 'n', 0, 0, 0, 0,
    'K', 'R', 'Z', '4', 'R', 'V', 'P', 'e', 0, 0, 0, 0, 4, 0, 0, 0,        // "ePVR": 2.0
    2, 0, 0, 0,
    'K', 'R', 'Z', '4', 'R', 'V', 'S', 'e', 0, 0, 0, 0, 4, 0, 0, 0,        // "eSVR": 12.11
    12, 0, 11, 0,
    'K', 'R', 'Z', '4', 'R', 'E', 'V', 'e', 0, 0, 0, 0, 4, 0, 0, 0,        // "eVER"
    0x01, 0x00, 0x08, 0x00,
    'K', 'R', 'Z', '4', 'F', 'N', 'I', 'e', 0, 0, 0, 0, 2, 0, 0, 0,        // "eINF", padded
    0, 0, 0, 0,
    'K', 'R', 'Z', '4', 'O', 'L', 'G', 'e', 0, 0, 0, 0, 4, 0, 0, 0,        // "eGLO"
    0x00, 0x04, 0x00, 0x00,
    'K', 'R', 'Z', '4', 'A', 'N', 'M', 'e', 0, 0, 0, 0, 16, 0, 0, 0,       // "eMNA"
    12, 'Q', 'V', 'R', 'X', ' ', 'V', 'O', 'R', 'L', 'A', 'N', 'E', 0, 0, 0,
    'K', 'R', 'Z', '4', 'L', 'F', 'x', 'q', 0, 0, 0, 0, 4, 0, 0, 0,        // "qxFL"
    0, 0, 0, 0,
};
// clang-format on

constexpr WORD kEnglishUs = 1033;

TEST_F(WindowsModule, CarriesTheDeclarationResource) {
  HRSRC found = FindResourceExA(image_, "VRLDECL", MAKEINTRESOURCEA(16000), kEnglishUs);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(SizeofResource(image_, found), sizeof(kDeclaration));
  HGLOBAL loaded = LoadResource(image_, found);
  ASSERT_NE(loaded, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
  ASSERT_NE(bytes, nullptr);
  const std::vector<uint8_t> actual(bytes, bytes + sizeof(kDeclaration));
  const std::vector<uint8_t> expected(kDeclaration, kDeclaration + sizeof(kDeclaration));
  EXPECT_EQ(actual, expected);
}

TEST_F(WindowsModule, CarriesTheVersionResource) {
  EXPECT_NE(FindResourceExA(image_, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1), kEnglishUs),
            nullptr);  // RT_VERSION, id 1

  const std::string path = module_.path();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &value, &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00600000u);  // 96.0

  ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_GE(length, 4u);
  const auto* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], kEnglishUs);
  EXPECT_EQ(translation[1], 1252);

  ASSERT_TRUE(
      VerQueryValueA(info.data(), "\\StringFileInfo\\040904e4\\InternalName", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "Vorlane");
}

}  // namespace

#endif  // _WIN32
