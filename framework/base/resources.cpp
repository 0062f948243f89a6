// The installed resource table: written once at start-up, read by every thread afterwards.
#include "framework/resources.h"

#include <atomic>
#include <memory>

namespace fw {
namespace {

template <typename T>
const T* FindById(const std::vector<T>& items, int id) {
  for (const T& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

// Replaced tables are kept, not freed: a thread may still hold pointers into them.
std::vector<std::unique_ptr<ResourceTable>>& Installed() {
  static std::vector<std::unique_ptr<ResourceTable>> tables;
  return tables;
}
std::atomic<const ResourceTable*> current{nullptr};

}  // namespace

const DialogTemplate* ResourceTable::findDialog(int id) const { return FindById(dialogs, id); }

const char* ResourceTable::findString(int id) const {
  const StringResource* s = FindById(strings, id);
  return s ? s->text : nullptr;
}

const IconResource* ResourceTable::findIcon(int id) const { return FindById(icons, id); }

const BitmapResource* ResourceTable::findBitmap(int id) const { return FindById(bitmaps, id); }

void InstallResources(ResourceTable table) {
  Installed().push_back(std::make_unique<ResourceTable>(std::move(table)));
  current.store(Installed().back().get());
}

const ResourceTable& Resources() {
  static const ResourceTable empty;
  const ResourceTable* table = current.load();
  return table ? *table : empty;
}

}  // namespace fw
