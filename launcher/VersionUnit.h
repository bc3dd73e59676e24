// The product's build-level signature, read by the platform's version tools.
#ifndef VERSIONUNIT_H
#define VERSIONUNIT_H

extern const char VersionUnitEmbeddedVersion[];

#endif
