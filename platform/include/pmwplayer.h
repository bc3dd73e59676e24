/* Inside the layer and its tests: the desktop's objects as they are kept
 * (README.md), for reading back what programs made. */
#ifndef PMWPLAYER_H
#define PMWPLAYER_H

#include <string>
#include <vector>

#include "pmwp.h"

namespace pmwplayer {

struct DesktopObject {
  HOBJECT handle = 0;
  std::string cls;
  std::string title;
  std::string id;       /* OBJECTID, "" when it has none */
  HOBJECT folder = 0;   /* the folder it is in, 0 for the desktop itself */
  HOBJECT original = 0; /* a shadow's original */
  std::string setup;    /* "KEY=value;..." with upper-case keys, in the order first given */
};

/* Host path of the file that keeps them (<boot>:\OS2\WPOBJECTS.DAT). */
OS2_API std::string ObjectsFile();
/* Every object, in handle order; false when the file is damaged. */
OS2_API bool QueryObjects(std::vector<DesktopObject>& out);
/* The value of one key of a setup string ("" when missing). */
OS2_API std::string SetupValue(const std::string& setup, const std::string& key);
/* The bytes of an objects file holding a fresh desktop's two folders and
 * these objects (handles, folders and setup strings as given), for laying
 * out a running system. */
OS2_API std::string DesktopFile(const std::vector<DesktopObject>& objects);

}  // namespace pmwplayer

#endif
