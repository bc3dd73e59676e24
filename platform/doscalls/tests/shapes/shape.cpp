// One shared object of the module shapes that the loading tests lay out;
// what it needs and where it looks comes from its link
// (platform/doscalls/CMakeLists.txt).
extern "C" __attribute__((visibility("default"))) int ShapeEntry() { return 1; }
