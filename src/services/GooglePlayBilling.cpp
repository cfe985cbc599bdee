#include "services/GooglePlayBilling.h"

StoreBilling& GooglePlayBilling::client()
{
    // Never destroyed: the store's callbacks hold it.
    static StoreBilling* billing = new StoreBilling(false);
    return *billing;
}

void GooglePlayBilling::reset()
{
    client().m_billingClient.reset();
    client().m_isClientReady = false;
}
