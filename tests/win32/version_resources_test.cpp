// tavori.exe names its version twice, in its manifest and in its version
// resource; both come from the project's version, and Windows shows them in
// different places (side-by-side identity, the file's properties).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/utf16.h"
#include "tests/win32/support/program_process.h"

namespace tavori::win32::testing {
namespace {

// The program's file, loaded for its resources only: nothing of it runs.
class ResourceModule {
 public:
  explicit ResourceModule(const std::wstring& path)
      : module_(LoadLibraryExW(path.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ResourceModule() {
    if (module_ != nullptr) {
      FreeLibrary(module_);
    }
  }
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;

  HMODULE handle() const { return module_; }

 private:
  HMODULE module_;
};

std::string manifest_of(const ResourceModule& program) {
  const HRSRC found =
      FindResourceW(program.handle(), CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  if (found == nullptr) {
    return {};
  }
  const HGLOBAL loaded = LoadResource(program.handle(), found);
  const auto* bytes = static_cast<const char*>(LockResource(loaded));
  return bytes == nullptr ? std::string()
                          : std::string(bytes, SizeofResource(program.handle(), found));
}

// The value of `attribute` in the first element named `element`, which in a
// manifest is the program's own identity (dependencies come after it).
std::string attribute_of_first(const std::string& xml, const std::string& element,
                               const std::string& attribute) {
  const size_t start = xml.find("<" + element + " ");
  if (start == std::string::npos) {
    return {};
  }
  const std::string tag = xml.substr(start, xml.find('>', start) - start);
  const std::string opening = " " + attribute + "=\"";
  const size_t value = tag.find(opening);
  if (value == std::string::npos) {
    return {};
  }
  const size_t begin = value + opening.size();
  return tag.substr(begin, tag.find('"', begin) - begin);
}

struct VersionResource {
  std::string fixed_file_version;  // "major.minor.patch.build" from the binary block
  std::string product_version;     // the text Explorer shows
};

VersionResource version_resource_of(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<char> data(size);
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
    return {};
  }
  VersionResource found;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
      length >= sizeof(VS_FIXEDFILEINFO)) {
    found.fixed_file_version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                               std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                               std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                               std::to_string(LOWORD(fixed->dwFileVersionLS));
  }
  wchar_t* text = nullptr;
  if (VerQueryValueW(data.data(), L"\\StringFileInfo\\080404B0\\ProductVersion",
                     reinterpret_cast<void**>(&text), &length) &&
      length > 0) {
    found.product_version = to_utf8(text);
  }
  return found;
}

TEST(TavoriExeVersion, ManifestAndVersionResourceNameTheProjectsVersion) {
  const std::wstring path = windows_path(TAVORI_EXE_PATH);
  const ResourceModule program(path);
  ASSERT_NE(program.handle(), nullptr) << "cannot open " << TAVORI_EXE_PATH;
  const std::string manifest = manifest_of(program);
  ASSERT_FALSE(manifest.empty()) << "no manifest in " << TAVORI_EXE_PATH;
  ASSERT_EQ(attribute_of_first(manifest, "assemblyIdentity", "name"), "Tavori");
  const VersionResource resource = version_resource_of(path);

  EXPECT_EQ(attribute_of_first(manifest, "assemblyIdentity", "version"),
            resource.fixed_file_version);
  EXPECT_EQ(resource.fixed_file_version, TAVORI_VERSION ".0");
  EXPECT_EQ(resource.product_version, TAVORI_VERSION);
}

}  // namespace
}  // namespace tavori::win32::testing
