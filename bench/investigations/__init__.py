"""Finished investigations: measurements that answered a question once and
are kept to be run again when it comes back, not among the runner's parts."""
