/*
 * Binds ProgramCatalogue() to kCatalogueDe; a program links this definition or the kCatalogueEn
 * one.
 */
#include "messages/catalogue.h"

namespace vuno::messages {
const Catalogue& ProgramCatalogue() { return kCatalogueDe; }
}  // namespace vuno::messages
