// The per-user profile store.
