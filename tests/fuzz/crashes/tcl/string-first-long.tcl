string first [string repeat a 8000000]b [string repeat a 16000000]
