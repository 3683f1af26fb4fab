function S = dense_schur (p)
  % The dense route of a mode-0 call: forms the working matrix M from the
  % generators (with its identity, zero and unit blocks, dense_mode0) and
  % computes the Schur complement of its leading (n1+n2)-by-(n1+n2) block,
  % M22 - M21*(M11\M12), with LAPACK's LU through backslash.
  M = dense_mode0 (p);
  nl = p.n1 + p.n2;
  lead = 1:nl; bot = nl+1:nl+p.n2; right = nl+1:nl+p.n1;
  S = M(bot, right) - M(bot, lead) * (M(lead, lead) \ M(lead, right));
end
