// The registry of property editors.
#include "spcc/PropEdit.h"

#include <utility>
#include <vector>

namespace spcc {

namespace {
// Keeps one factory per property class in a function-local static list. Registering a class that
// is already present replaces its factory. Lookup walks the class's Parent chain, so the nearest
// ancestor with a non-empty factory supplies the editor, which CallClassPropertyEditor creates,
// names and runs.
std::vector<std::pair<const TClassInfo*, TPropertyEditorFactory>>& Editors() {
  static std::vector<std::pair<const TClassInfo*, TPropertyEditorFactory>> editors;
  return editors;
}
}  // namespace

// A linear scan over the list; the list never holds two entries for the same class.
void RegisterPropertyEditor(const TClassInfo& PropertyClass, TPropertyEditorFactory factory) {
  for (auto& [cls, f] : Editors())
    if (cls == &PropertyClass) {
      f = std::move(factory);
      return;
    }
  Editors().emplace_back(&PropertyClass, std::move(factory));
}

TPropertyEditorFactory FindPropertyEditor(const TClassInfo& PropertyClass) {
  // The closest registered ancestor wins.
  for (const TClassInfo* c = &PropertyClass; c; c = c->Parent)
    for (auto& [cls, f] : Editors())
      if (cls == c && f) return f;
  return {};
}

// Returns edNoEditor for a null value, for a class with no factory up its chain, or for a factory
// that yields no editor. Otherwise it returns the editor's own Edit result, and Edit may replace
// Value through the reference.
TClassPropertyEditorReturn CallClassPropertyEditor(TPersistent*& Value, const ShortString& PropertyName) {
  if (!Value) return edNoEditor;
  TPropertyEditorFactory factory = FindPropertyEditor(Value->ClassType());
  if (!factory) return edNoEditor;
  std::unique_ptr<TClassPropertyEditor> editor = factory();
  if (!editor) return edNoEditor;
  editor->PropertyName = PropertyName;
  return editor->Edit(Value);
}

}  // namespace spcc
