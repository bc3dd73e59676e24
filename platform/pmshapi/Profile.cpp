// The user and system profiles: files of the running system in the layer's
// own format (README.md), read whole at each query so that every process
// sees the others' writes, updated under a lock and replaced by a rename.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "os2bytes.h"
#include "os2layer.h"
#include "pmshapi.h"
#include "pmwinlayer.h"
#include "shapilayer.h"

namespace {

using Keys = std::map<std::string, std::string>;
using Profile = std::map<std::string, Keys>;

constexpr char kSignature[] = "OS2LPRF1";
constexpr size_t kSignatureSize = 8;

BOOL Fail(ERRORID code) {
  pmwinlayer::SetLastError(MAKEERRORID(SEVERITY_ERROR, code));
  return FALSE;
}

// Host path of a profile; "" when its platform path cannot be one.
std::string ProfileFile(HINI hini) {
  const char* var = hini == HINI_SYSTEMPROFILE ? "SYSTEM_INI" : "USER_INI";
  const char* name = hini == HINI_SYSTEMPROFILE ? "OS2SYS.INI" : "OS2.INI";
  const char* given = std::getenv(var);
  std::string path = given && *given ? given : std::string(1, os2layer::BootDrive()) + ":\\OS2\\" + name;
  std::string host;
  if (os2layer::HostPath(path.c_str(), host) != NO_ERROR) return "";
  return host;
}

// A name: its length (at least 1) as 32 bits, then its bytes.
bool ReadBlock(const os2bytes::ByteReader& in, size_t& at, std::string& out, bool name) {
  uint32_t len = 0;
  if (!in.U32(at, len) || (name && len == 0) || !in.Has(at + 4, len)) return false;
  out.assign(reinterpret_cast<const char*>(in.data()) + at + 4, len);
  at += 4 + static_cast<size_t>(len);
  return true;
}

bool Decode(const std::string& bytes, Profile& out) {
  const os2bytes::ByteReader in(bytes.data(), bytes.size());
  uint32_t apps = 0;
  if (!in.Matches(0, std::string_view(kSignature, kSignatureSize)) || !in.U32(kSignatureSize, apps)) return false;
  size_t at = kSignatureSize + 4;
  for (uint32_t a = 0; a < apps; ++a) {
    std::string app;
    uint32_t keys = 0;
    if (!ReadBlock(in, at, app, true) || !in.U32(at, keys) || keys == 0 || out.count(app)) return false;
    at += 4;
    Keys& k = out[app];
    for (uint32_t i = 0; i < keys; ++i) {
      std::string key, data;
      if (!ReadBlock(in, at, key, true) || !ReadBlock(in, at, data, false) || k.count(key)) return false;
      k.emplace(std::move(key), std::move(data));
    }
  }
  return at == bytes.size();
}

void Put32(std::string& out, size_t v) {
  os2bytes::ByteWriter word;
  word.U32(static_cast<uint32_t>(v));
  out.append(word.Bytes().begin(), word.Bytes().end());
}

std::string Encode(const Profile& p) {
  std::string out(kSignature, kSignatureSize);
  Put32(out, p.size());
  for (const auto& [app, keys] : p) {
    Put32(out, app.size());
    out += app;
    Put32(out, keys.size());
    for (const auto& [key, data] : keys) {
      Put32(out, key.size());
      out += key;
      Put32(out, data.size());
      out += data;
    }
  }
  return out;
}

// Reads one profile, or for HINI_PROFILE both merged (user entries first).
// A missing file is an empty profile; a damaged one is an error.
bool Load(HINI hini, Profile& p) {
  if (hini == HINI_PROFILE) {
    Profile system;
    if (!Load(HINI_USERPROFILE, p) || !Load(HINI_SYSTEMPROFILE, system)) return false;
    for (auto& [app, keys] : system) p[app].insert(keys.begin(), keys.end());
    return true;
  }
  if (hini != HINI_USERPROFILE && hini != HINI_SYSTEMPROFILE) return Fail(PMERR_INVALID_INI_FILE_HANDLE);
  std::string host = ProfileFile(hini), bytes;
  bool missing = false;
  if (host.empty()) return true;  // its folder is missing: nothing written there yet
  if (!pmshapilayer::ReadWholeFile(host, bytes, missing)) return missing ? true : Fail(PMERR_INI_FILE_CORRUPT);
  if (!Decode(bytes, p)) return Fail(PMERR_INI_FILE_CORRUPT);
  return true;
}

// The bytes a query answers: a value, or a list of names.
bool Lookup(HINI hini, PCSZ app, PCSZ key, std::string& out) {
  Profile p;
  if (!Load(hini, p)) return false;
  out.clear();
  if (!app) {
    for (const auto& entry : p) out += entry.first + '\0';
    out += '\0';
    return true;
  }
  auto a = p.find(app);
  if (a == p.end()) return Fail(PMERR_NOT_IN_IDX);
  if (!key) {
    for (const auto& entry : a->second) out += entry.first + '\0';
    out += '\0';
    return true;
  }
  auto k = a->second.find(key);
  if (k == a->second.end()) return Fail(PMERR_NOT_IN_IDX);
  out = k->second;
  return true;
}

BOOL Write(HINI hini, PCSZ app, PCSZ key, const std::string* data) {
  if (hini != HINI_USERPROFILE && hini != HINI_SYSTEMPROFILE) return Fail(PMERR_INVALID_INI_FILE_HANDLE);
  if (!app || !*app || (key && !*key)) return Fail(PMERR_INVALID_PARAMETER);
  std::string host = ProfileFile(hini);
  if (host.empty()) return Fail(PMERR_INI_WRITE_FAIL);
  bool damaged = false, nothing = false;
  bool ok = pmshapilayer::UpdateFile(host, [&](std::string& bytes, bool missing) {
    Profile p;
    if (!missing && !Decode(bytes, p)) {
      damaged = true;  // never written over: what it holds may still be saved
      return false;
    }
    if (!key) {
      nothing = !p.erase(app);
    } else if (!data) {
      auto a = p.find(app);
      nothing = a == p.end() || !a->second.erase(key);
      if (!nothing && a->second.empty()) p.erase(a);  // an application lives only with keys
    } else {
      p[app][key] = *data;
    }
    if (nothing) return false;  // a delete of what is not there changes nothing and is no error
    bytes = Encode(p);
    return true;
  });
  if (damaged) return Fail(PMERR_INI_FILE_CORRUPT);
  return ok || nothing ? TRUE : Fail(PMERR_INI_WRITE_FAIL);
}

}  // namespace

std::string pmshapilayer::ProfileBytes(const Profile& apps) { return Encode(apps); }

BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
  if (!pulReqLen) return Fail(PMERR_INVALID_PARAMETER);
  std::string value;
  if (!Lookup(hini, pszApp, pszKey, value)) return FALSE;
  *pulReqLen = static_cast<ULONG>(value.size());
  return TRUE;
}

BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBuffLen) {
  if (!pulBuffLen || (!pBuffer && *pulBuffLen)) return Fail(PMERR_INVALID_PARAMETER);
  std::string value;
  if (!Lookup(hini, pszApp, pszKey, value)) return FALSE;
  ULONG n = value.size() < *pulBuffLen ? static_cast<ULONG>(value.size()) : *pulBuffLen;
  if (n) std::memcpy(pBuffer, value.data(), n);
  *pulBuffLen = n;
  return TRUE;
}

BOOL APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLen) {
  if (!pData || !pszKey) return Write(hini, pszApp, pszKey, nullptr);
  std::string data(static_cast<const char*>(pData), cchDataLen);
  return Write(hini, pszApp, pszKey, &data);
}

ULONG APIENTRY PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                                     ULONG cchBufferMax) {
  if (!pBuffer || !cchBufferMax) {
    Fail(PMERR_INVALID_PARAMETER);
    return 0;
  }
  std::string value;
  bool found = Lookup(hini, pszApp, pszKey, value);
  if (found && pszApp && pszKey) {
    value = value.substr(0, value.find('\0'));
  } else if (!found) {
    if (!pszDefault) return 0;
    value = pszDefault;
  }
  char* out = static_cast<char*>(pBuffer);
  if (found && (!pszApp || !pszKey)) {  // a list of names: its bytes, cut to the buffer
    ULONG n = value.size() < cchBufferMax ? static_cast<ULONG>(value.size()) : cchBufferMax;
    std::memcpy(out, value.data(), n);
    return n;
  }
  ULONG n = value.size() < cchBufferMax - 1 ? static_cast<ULONG>(value.size()) : cchBufferMax - 1;
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
  return n + 1;
}

BOOL APIENTRY PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
  if (!pszData || !pszKey) return Write(hini, pszApp, pszKey, nullptr);
  std::string data(pszData, std::strlen(pszData) + 1);
  return Write(hini, pszApp, pszKey, &data);
}
