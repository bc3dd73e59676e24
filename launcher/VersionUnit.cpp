#include "VersionUnit.h"

// "@#" vendor ":" version "#@" description.
extern const char VersionUnitEmbeddedVersion[] = "@#Pellora Project:2.19.4#@Pellora";
