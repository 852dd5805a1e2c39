string match [string repeat *a 9]b [string repeat a 50]
