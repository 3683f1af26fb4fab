function v = ifelse (c, a, b)
  % a when c holds, else b: a choice inside one expression, for the
  % benchmarks' tables and settings.
  if (c)
    v = a;
  else
    v = b;
  end
end
