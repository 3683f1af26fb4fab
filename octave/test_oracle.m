function test_oracle ()
  % Modes 0 and 1 at real sizes against the dense route, judged by
  % residuals computed in double-double (exact_residual), never by either
  % route's own arithmetic.  The Schur complement S of the leading block
  % L of the working matrix [L M12; M21 M22] is S = M22 - M21*(L \ M12);
  % selvane's S is formed from the generators it returns.  On a few probe
  % vectors V (columns scaled to the columns of S where these are graded):
  %
  %   mode 1:  W = M12*V exactly rounded; the error is S*V - (M22*V + M21*W)
  %   mode 0:  Y = L \ (M12*V) by LAPACK's LU and refinement with
  %            double-double residuals; the error is S*V - (M22*V - M21*Y),
  %            with L*Y - M12*V checked small too
  %
  % each error computed in double-double from the matrices formed densely,
  % relative to max(|M22|*|V| + |M21|*|Y|): a backward error of the block
  % elimination that no entry of S can swamp.  The dense route's own S,
  % M22 - M21*(L \ M12) by LAPACK and BLAS, is measured the same way, and
  % the table prints both.  Each family has a bound a few times what
  % selvane reaches today (measured on this machine: see the table).
  warning ('off', 'Octave:nearly-singular-matrix', 'local');
  cases = {   % mode, family, n (n1 = n2 (= n3)), bound on selvane's error (measured today)
    0, 'interleaved',  500, 2e-15      % 5.5e-16
    0, 'shuffled',     150, 1e-12      % 3.5e-13 at cond(L) 4e6: not backward stable there
    0, 'graded',       500, 2e-15      % 7.4e-16
    0, 'scaled',       500, 2e-15      % 5.7e-16
    1, 'interleaved', 1000, 3e-15      % 9.6e-16
    1, 'shuffled',    1000, 3e-15      % 9.6e-16
    1, 'graded',      1000, 3e-15      % 9.7e-16
    1, 'scaled',      1000, 3e-15      % 9.2e-16
    1, 'concentric',  1000, 3e-15      % 7.4e-16
  };
  printf ('%-26s %10s %10s %10s %9s\n', 'family', 'selvane', 'bound', 'dense', 'cond(L)');
  groups = {};
  for i = 1:rows (cases)
    [mode, family, n, bound] = cases{i, :};
    groups(end+1, :) = {sprintf('mode %d %s, n = %d', mode, family, n), ...
                        @() onecase(mode, family, n, bound, i)};
  end
  run_groups ('test_oracle', groups);
end

function onecase (mode, family, n, bound, seed)
  exact_residual = private_function ('exact_residual');
  rand ('seed', seed); randn ('seed', seed);   % each case its own data, whatever the others draw
  [p, colscale] = problem (mode, family, n);
  [M, lead, rowsS, colsS] = working (p);
  L = M(lead, lead); M12 = M(lead, colsS); M21 = M(rowsS, lead); M22 = M(rowsS, colsS);
  V = crandn (numel (colsS), 2) ./ colscale(:);
  U = -exact_residual (M12, V, zeros (numel (lead), 2));    % M12*V, correctly rounded
  if (mode == 1)
    Y = -U;                                                 % L = -I: L \ U = -U exactly
  else
    % LAPACK's LU, refined by residuals in double-double: Y is L \ U to
    % about working precision, not just the LU's backward-stable answer
    % (which the dense route's S shares, and which errs by cond(L)*eps).
    [Lf, Uf, P] = lu (L);
    Y = Uf \ (Lf \ (P * U));
    for step = 1:3
      Y += Uf \ (Lf \ (P * exact_residual (L, Y, U)));
    end
    [~, berrL] = exact_residual (L, Y, U);
    expect (all (berrL < 1e-16), '%s: the refined solve with L has backward error %g', family, max (berrL));
  end
  [S, flag] = selvane_schur (p);
  expect (flag == 0, 'mode %d %s: the small-pivot stop fired', mode, family);
  expect (all (isfinite (S(:))), 'mode %d %s: the Schur complement is not finite', mode, family);
  D = M22 - M21 * (L \ M12);
  e = [blockerror(S, M22, M21, V, Y), blockerror(D, M22, M21, V, Y)];
  c = NaN;
  if (mode == 0)
    c = condest (L);
  end
  printf ('mode %d %-19s %10.2e %10.0e %10.2e %9.1e\n', mode, family, e(1), bound, e(2), c);
  expect (e(1) < bound, 'mode %d %s, n = %d: error %.2e above %.0e (dense route %.2e)', ...
          mode, family, n, e(1), bound, e(2));
end

function e = blockerror (S, M22, M21, V, Y)
  % max|S*V - M22*V + M21*Y| / max(|M22|*|V| + |M21|*|Y|), the residual in double-double.
  exact_residual = private_function ('exact_residual');
  res = exact_residual ([S, -M22, M21], [V; V; Y], zeros (rows (S), columns (V)));
  e = max (abs (res(:))) / max (max (abs (M22) * abs (V) + abs (M21) * abs (Y)));
end

function [p, colscale] = problem (mode, family, n)
  % The families: nodes interleaved around the unit circle (well
  % conditioned), or the drawn nodes in random order (the leading block's
  % condition grows fast with n); columns of S graded from 1 to 1e-18; the
  % blocks around S scaled by powers of two far from 1; and (mode 1) the
  % column nodes of C12 and C22 on a circle of radius 1.02 about the row
  % nodes' unit circle.  colscale is
  % the size of each column of S.
  if (mode == 0)
    p = draw_mode0 (n, n, 6);
    right = 2*n + (1:n);
    mid = n + (1:n);
  else
    p = draw_mode1 (n, n, n, 4);
    right = n + (1:n);
    mid = n + (1:n);
  end
  if (! strcmp (family, 'shuffled'))
    p = interleave_nodes (p);
  end
  colscale = ones (n, 1);
  switch (family)
    case 'concentric'
      % The column nodes after the -I block on the circle of radius 1.02.
      p.y(right) *= 1.02;
    case 'graded'
      colscale = 10 .^ (-18 * (0:n-1)' / (n - 1));
      p.B(right, :) = p.B(right, :) .* colscale;
    case 'scaled'
      % Mode 0: middle rows by 2^-400, right columns by 2^400 (S by
      % 2^400); mode 1: the rows and columns after the -I block by 2^350
      % each (S by 2^700, about 1e210).
      if (mode == 0)
        p.G(mid, :) *= 2^-400;
        p.B(right, :) *= 2^400;
      else
        p.G(mid, :) *= 2^350;
        p.B(right, :) *= 2^350;
      end
  end
end

function [M, lead, rowsS, colsS] = working (p)
  % The working matrix formed densely from the generators (carried blocks
  % set), the leading block's indices and those of S's rows and columns.
  if (isfield (p, 'n3'))
    n1 = p.n1;
    M = cauchy_like (p.x, p.y, p.G, p.B);
    M(1:n1, 1:n1) = -eye (n1);
    lead = 1:n1; rowsS = n1+1:n1+p.n2; colsS = n1+1:n1+p.n3;
  else
    M = dense_mode0 (p);
    nl = p.n1 + p.n2;
    lead = 1:nl; rowsS = nl+1:nl+p.n2; colsS = nl+1:nl+p.n1;
  end
end

function [S, flag] = selvane_schur (p)
  % S from the generators selvane returns.
  n1 = p.n1;
  if (isfield (p, 'n3'))
    [x, y, G, B, flag] = selvane (1, n1, p.n2, p.x, p.y, p.G, p.B, 0, p.n3);
    S = cauchy_like (x(n1+1:end), y(n1+1:end), G(n1+1:end, :), B(n1+1:end, :));
  else
    n2 = p.n2;
    [x, y, G, B, flag] = selvane (0, n1, n2, p.x, p.y, p.G, p.B, 1);
    bot = n1+n2+1:n1+2*n2; right = n1+n2+1:2*n1+n2;
    S = cauchy_like (x(bot), y(right), G(bot, :), B(right, :));
  end
end
