function test_dense ()
  % Both modes against a dense computation in Octave on the matrix that the
  % generators describe, with inputs that agree with the carried blocks.
  rand ('seed', 7); randn ('seed', 7);
  run_groups ('dense', {
    'the dense matrices obey the displacement equation of their generators', @construction
    'mode 1 gives C22 + C21*C12', @mode1
    'mode 0 without pivoting gives the plain Schur complement', @() mode0 (0)
    'mode 0 with pivoting follows the row interchange rule', @() mode0 (1)
    'mode 0 stops on a small pivot with flag 1', @smallpivot
  });
end

function e = relerr (a, b)
  e = norm (a - b, 'fro') / max (norm (b, 'fro'), realmin);
end

function construction ()
  % diag(x)*M - M*diag(y) = G*B' holds for every entry, the carried ones
  % included, only when the drawn generators agree with the carried blocks.
  for sz = [1 1; 3 4; 6 2]'
    p = draw_mode0 (sz(1), sz(2), 5, 6);
    M = dense_mode0 (p);
    GB = p.G * p.B(:, 1:5)';
    expect (relerr (diag (p.x) * M - M * diag (p.y), GB) < 1e-13, ...
            'mode 0 working matrix %dx%d does not match its generators', size (M));
    q = draw_mode1 (sz(1), sz(2), sz(2) + 1, 4);
    M1 = dense_mode1 (q);
    GB = q.G * q.B';
    expect (relerr (diag (q.x) * M1 - M1 * diag (q.y), GB) < 1e-13, ...
            'mode 1 matrix does not match its generators');
  end
end

function mode1 ()
  % n1 n2 n3 r rB
  cases = [4 5 6 4 4
           7 3 2 2 5
           1 1 1 2 2
           5 0 3 3 3
           5 3 0 3 3
           0 3 4 2 2
           30 20 25 6 6];
  for c = cases'
    [n1, n2, n3, r, rB] = num2cell (c'){:};
    p = draw_mode1 (n1, n2, n3, r, rB);
    [~, S] = dense_mode1 (p);
    [out, err] = call_selvane (5, {1, n1, n2, p.x, p.y, p.G, p.B, 0, n3});
    expect (isempty (err), 'mode 1 (%d,%d,%d) failed: %s', n1, n2, n3, msg (err));
    [x, y, G, B, flag] = out{:};
    tag = sprintf ('mode 1, n1=%d n2=%d n3=%d r=%d rB=%d', n1, n2, n3, r, rB);
    expect (flag == 0, '%s: flag %g', tag, flag);
    expect (isequal (x, p.x) && isequal (y, p.y), '%s: nodes changed', tag);
    expect (isequal (G(1:n1, :), p.G(1:n1, :)) && isequal (B(1:n1, :), p.B(1:n1, :)), ...
            '%s: the rows of the eliminated block changed', tag);
    expect (isequal (B(:, r+1:end), p.B(:, r+1:end)), '%s: columns of B past r changed', tag);
    if (n2 > 0 && n3 > 0)
      R = cauchy_like (x(n1+1:end), y(n1+1:end), G(n1+1:end, :), B(n1+1:end, :));
      e = relerr (R, S);
      expect (e < 1e-11, '%s: Schur complement off by %g', tag, e);
    end
    if (n1 == 0)
      expect (isequal (G, p.G) && isequal (B, p.B), '%s: generators changed', tag);
    end
  end
end

function mode0 (pivot)
  % n1 n2 r rB
  cases = [3 4 3 3
           5 6 5 7
           1 1 3 3
           4 1 4 4
           1 5 4 4
           12 9 6 6];
  if (pivot)
    % Without interchanges the generators grow step by step and the
    % accuracy goes with them; only the pivoting run gets the large case.
    cases(end+1, :) = [25 30 5 5];
  end
  swapped = [0 0];
  for c = cases'
    [n1, n2, r, rB] = num2cell (c'){:};
    tag = sprintf ('mode 0, pivot=%d, n1=%d n2=%d r=%d rB=%d', pivot, n1, n2, r, rB);
    p = draw_mode0 (n1, n2, r, rB);
    M = dense_mode0 (p);
    [S, perm, swaps] = dense_eliminate (M, n1, n2, pivot);
    swapped += swaps;
    [out, err] = call_selvane (5, {0, n1, n2, p.x, p.y, p.G, p.B, pivot});
    expect (isempty (err), '%s failed: %s', tag, msg (err));
    [x, y, G, B, flag] = out{:};
    nl = n1 + n2;
    bot = nl+1:nl+n2; right = nl+1:nl+n1;
    expect (flag == 0, '%s: flag %g', tag, flag);
    expect (isequal (y, p.y), '%s: y changed', tag);
    expect (isequal (x(bot), p.x(bot)), '%s: bottom nodes moved', tag);
    expect (isequal (x(1:nl), p.x(perm)), '%s: rows interchanged otherwise than the rule says', tag);
    R = cauchy_like (x(bot), y(right), G(bot, :), B(right, :));
    e = relerr (R, S);
    expect (e < 1e-9, '%s: Schur complement off by %g', tag, e);
    % The Schur complement does not depend on the row order of the
    % eliminated block: LAPACK's own pivoting gives the same.
    D = M(bot, right) - M(bot, 1:nl) * (M(1:nl, 1:nl) \ M(1:nl, right));
    expect (relerr (R, D) < 1e-9, '%s: differs from the LU route by %g', tag, relerr (R, D));
  end
  if (pivot)
    % Otherwise these cases would not have tested the interchanges at all.
    expect (all (swapped > 0), 'no interchange in the %s columns', ...
            strjoin ({'left', 'centre'}(swapped == 0), ' and '));
  end
end

function smallpivot ()
  % A middle row whose generators vanish makes the leading block singular:
  % with n2 = 2 the second centre pivot is exactly zero while the first is
  % not, so the call stops there with flag 1 and hands back all outputs.
  for pivot = [0 1]
    p = draw_mode0 (3, 2, 4);
    [out, err] = call_selvane (5, {0, 3, 2, p.x, p.y, p.G, p.B, pivot});
    expect (isempty (err) && out{5} == 0, 'the regular call did not end with flag 0');
    p.G(5, :) = 0;
    [out, err] = call_selvane (5, {0, 3, 2, p.x, p.y, p.G, p.B, pivot});
    expect (isempty (err), 'the singular call failed: %s', msg (err));
    expect (out{5} == 1, 'pivot=%d: flag %g after a zero pivot, expected 1', pivot, out{5});
    expect (isequal (size (out{3}), size (p.G)) && isequal (out{2}, p.y), ...
            'the stopped call handed back outputs of the wrong shape or a changed y');
  end
end

function s = msg (err)
  s = '';
  if (! isempty (err))
    s = err.message;
  end
end
