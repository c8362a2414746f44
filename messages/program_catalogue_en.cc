/*
 * Binds ProgramCatalogue() to kCatalogueEn; linked beside the kCatalogueDe definition, it would be
 * defined twice.
 */
#include "messages/catalogue.h"

namespace vuno::messages {
const Catalogue& ProgramCatalogue() { return kCatalogueEn; }
}  // namespace vuno::messages
