// Property editors: a form designer asks the editor registered for a
// property's class to edit its value.
#ifndef SPCC_PROPEDIT_H
#define SPCC_PROPEDIT_H

#include <functional>
#include <memory>

#include "spcc/Classes.h"

namespace spcc {

enum TClassPropertyEditorReturn {
  edOK = 0,        // the changes were accepted
  edCancel = 1,    // the changes were cancelled
  edList = 2,      // (the designer shows a list instead; unused here)
  edNoEditor = 3,  // nothing to edit
};

class TPropertyEditor : public TObject {
 public:
  ShortString PropertyName;
};

class TClassPropertyEditor : public TPropertyEditor {
 public:
  // Edits the property's value in place. The base has nothing to edit.
  virtual TClassPropertyEditorReturn Edit(TPersistent*& ClassToEdit) { return edNoEditor; }
};

using TPropertyEditorFactory = std::function<std::unique_ptr<TClassPropertyEditor>()>;

// Registers the editor for properties whose class is PropertyClass (or
// derived from it, unless a closer one is registered). A later
// registration for the same class replaces the earlier one.
void RegisterPropertyEditor(const TClassInfo& PropertyClass, TPropertyEditorFactory factory);
template <class Property, class Editor>
void RegisterPropertyEditor() {
  RegisterPropertyEditor(Property::StaticClass(), [] { return std::make_unique<Editor>(); });
}
// The registered editor for a class, or an empty factory.
TPropertyEditorFactory FindPropertyEditor(const TClassInfo& PropertyClass);
// Edits Value with the editor of its class: the editor's result, or
// edNoEditor when Value is nil or no editor is registered.
TClassPropertyEditorReturn CallClassPropertyEditor(TPersistent*& Value, const ShortString& PropertyName = "");

}  // namespace spcc

#endif
